/*
 * Checks the texts built from a Mac's model identifier and from the outcome of a sensor probe. The
 * first table sends identifiers through forModel and compares the descriptions; the second pairs
 * probe results with support results and compares the status sentences. Both work on plain values,
 * with no device or reader involved.
 */
#include "engine/sensors/LidAngleDiagnostic.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(LidAngleHardwareSupport, ClassifiesModelIdentifiers)
{
    struct Case
    {
        const char* identifier;
        std::string description;
    };
    // The family name alone does not decide: Mac16,13 is supported while Mac16,11 is a desktop and
    // is not. An unlisted identifier stays unknown rather than being judged by its number, so
    // MacBookPro19,1 does not pass for being above 18,3. Matching is case-sensitive, and the empty
    // identifier gives empty parentheses.
    const std::vector<Case> cases = {
        {"MacBookPro18,3", "supported (MacBook Pro (14-inch, 2021))"},
        {"Mac15,11", "supported (MacBook Pro (16-inch, M3 Max, Nov 2023))"},
        {"Mac16,13", "supported (MacBook Air (15-inch, M4, 2025))"},
        {"Macmini9,1", "unsupported (Desktop Macs do not have a lid angle sensor.)"},
        {"iMac21,1", "unsupported (Desktop Macs do not have a lid angle sensor.)"},
        {"Mac13,2", "unsupported (Mac Studio does not have a lid angle sensor.)"},
        {"Mac16,11", "unsupported (Desktop Macs do not have a lid angle sensor.)"},
        {"Mac14,7", "unsupported (The 13-inch MacBook Pro does not have a lid angle sensor.)"},
        {"MacBookPro15,10", "unsupported (This MacBook Pro predates the lid angle sensor.)"},
        {"MacBookPro11,5", "unsupported (This MacBook Pro predates the lid angle sensor.)"},
        {"MacBookAir10,1", "unsupported (Only MacBook Air models from M2 onward have a lid angle sensor.)"},
        {"MacBook10,1", "unsupported (The 12-inch MacBook does not have a lid angle sensor.)"},
        {"Mac17,5", "unsupported (The MacBook Neo does not have a lid angle sensor.)"},
        {"Mac99,1", "unknown (Mac99,1)"},
        {"MacBookPro19,1", "unknown (MacBookPro19,1)"},
        {"macbookpro18,3", "unknown (macbookpro18,3)"},
        {"", "unknown ()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(LidAngleHardwareSupport::forModel(c.identifier).description(), c.description);
    }
    EXPECT_EQ(LidAngleHardwareSupport::forModel("Mac99,1"), LidAngleHardwareSupport::unknown("Mac99,1"));
    // Both hold the same text, so they can differ only by kind, which must therefore take part in
    // the comparison.
    EXPECT_NE(LidAngleHardwareSupport::unknown("x"), LidAngleHardwareSupport::unsupported("x"));
}

TEST(LidAngleDiagnostic, StatusSentenceForEachProbeAndSupport)
{
    const auto standard = LidAngleProbeResult::foundStandard({});
    const auto vendor = LidAngleProbeResult::foundVendorSpecific();
    const auto none = LidAngleProbeResult::notFound();
    const auto supported = LidAngleHardwareSupport::supported("MacBook Air (M2, 2022)");
    const auto unsupported = LidAngleHardwareSupport::unsupported("Mac Studio does not have a lid angle sensor.");
    const auto unknown = LidAngleHardwareSupport::unknown("Mac99,1");
    struct Case
    {
        LidAngleProbeResult probe;
        LidAngleHardwareSupport support;
        std::string status;
    };
    // All nine pairs of probe and support. A standard sensor is reported as detected even on a
    // model listed as unsupported, because what the probe found outweighs the list. With nothing
    // found, the unsupported reason is shown as it stands.
    const std::vector<Case> cases = {
        {standard, supported, "Lid angle sensor detected and ready."},
        {standard, unsupported, "Lid angle sensor detected and ready."},
        {standard, unknown, "Lid angle sensor detected. Model Mac99,1 is not in the compatibility list yet."},
        {vendor,
         supported,
         "MacBook Air (M2, 2022) has lid angle hardware, but it is exposed through an unsupported vendor-specific HID "
         "interface."},
        {vendor,
         unknown,
         "Lid angle hardware was found, but it is exposed through an unsupported vendor-specific HID interface."},
        {vendor,
         unsupported,
         "Lid angle hardware was found, but it is exposed through an unsupported vendor-specific HID interface."},
        {none, supported, "MacBook Air (M2, 2022) should have a lid angle sensor, but Bonkly could not detect it."},
        {none, unsupported, "Mac Studio does not have a lid angle sensor."},
        {none, unknown, "No lid angle sensor detected on this computer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe.description() + " / " + c.support.description());
        // The identifier is the same in each row, so the MacBook Air name in a sentence must come
        // from the support value. The extra parentheses keep the preprocessor from splitting the
        // macro argument at the commas inside the braces.
        EXPECT_EQ((LidAngleDiagnostic{"Mac99,1", c.support, c.probe}.statusMessage()), c.status);
    }
}
