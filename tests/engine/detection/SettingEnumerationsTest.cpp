/*
 * Checks the lookup tables behind the settings and slap severities: raw value to case, the order
 * of the cases, and severity to action trigger. The raw values are numbers for the settings and
 * strings for severities. Lookup is exact, with no rounding, trimming or case folding, and a value
 * that matches no case gives an empty result instead of a default.
 */
#include "engine/detection/SlapSeverity.h"
#include "engine/settings/CooldownOption.h"
#include "engine/settings/LidAngleSensitivity.h"
#include "engine/settings/SensitivityLevel.h"
#include "engine/settings/SlapActionTrigger.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(SettingEnumerations, LookUpFromRawValues)
{
    // 0 and 4 are the ends of the range, and 5 and -1 lie just outside. An empty result equals no
    // case, so this also proves that one was found.
    EXPECT_EQ(fromRawValue<SensitivityLevel>(4), SensitivityLevel::veryHigh);
    EXPECT_EQ(fromRawValue<SensitivityLevel>(0), SensitivityLevel::veryLow);
    EXPECT_FALSE(fromRawValue<SensitivityLevel>(5));
    EXPECT_FALSE(fromRawValue<SensitivityLevel>(-1));

    EXPECT_EQ(fromRawValue<CooldownOption>(0.0), CooldownOption::none);
    // Negative zero compares equal to 0.0, so it finds the same case.
    EXPECT_EQ(fromRawValue<CooldownOption>(-0.0), CooldownOption::none);
    EXPECT_EQ(fromRawValue<CooldownOption>(0.75), CooldownOption::medium);
    EXPECT_EQ(fromRawValue<CooldownOption>(2.0), CooldownOption::veryLong);
    // 0.5 lies between the cases 0.35 and 0.75 and is not moved to either. The next line is the
    // smallest step above 0.75 that a double can hold, and even that does not match.
    EXPECT_FALSE(fromRawValue<CooldownOption>(0.5));
    EXPECT_FALSE(fromRawValue<CooldownOption>(0.7500000000000001));

    EXPECT_EQ(fromRawValue<LidAngleSensitivity>(2), LidAngleSensitivity::dramatic);
    EXPECT_FALSE(fromRawValue<LidAngleSensitivity>(3));
    EXPECT_EQ(fromRawValue<SlapActionTrigger>(1), SlapActionTrigger::medium);
    EXPECT_FALSE(fromRawValue<SlapActionTrigger>(3));

    EXPECT_EQ(fromRawValue<SlapSeverity>(std::string_view("MEDIUM_SHOCK")), SlapSeverity::mediumShock);
    EXPECT_FALSE(fromRawValue<SlapSeverity>(std::string_view("medium_shock")));
    EXPECT_FALSE(fromRawValue<SlapSeverity>(std::string_view("MEDIUM_SHOCK ")));
}

// Pins both the values and their order, so inserting or moving a case fails here.
TEST(SettingEnumerations, CasesInOrderWithRawValues)
{
    std::vector<int> levels;
    for (const auto level : allCases<SensitivityLevel>)
        levels.push_back(rawValue(level));
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4}));

    std::vector<double> cooldowns;
    for (const auto option : allCases<CooldownOption>)
        cooldowns.push_back(rawValue(option));
    EXPECT_EQ(cooldowns, (std::vector<double>{0.0, 0.35, 0.75, 1.0, 2.0}));

    std::vector<std::string> triggers;
    for (const auto trigger : allCases<SlapActionTrigger>)
        triggers.emplace_back(title(trigger));
    EXPECT_EQ(triggers, (std::vector<std::string>{"Light slap", "Medium slap", "Hard slap"}));
}

// Severities run from strongest to weakest, triggers from light to hard. The positions therefore
// do not line up, and the mapping must go case by case instead of by index.
TEST(SlapSeverity, ChoosesTheActionTrigger)
{
    EXPECT_EQ(actionTrigger(SlapSeverity::majorShock), SlapActionTrigger::hard);
    EXPECT_EQ(actionTrigger(SlapSeverity::mediumShock), SlapActionTrigger::medium);
    EXPECT_EQ(actionTrigger(SlapSeverity::microShock), SlapActionTrigger::light);
    std::vector<std::string> raws;
    for (const auto severity : allCases<SlapSeverity>)
        raws.emplace_back(rawValue(severity));
    EXPECT_EQ(raws, (std::vector<std::string>{"MAJOR_SHOCK", "MEDIUM_SHOCK", "MICRO_SHOCK"}));
}
