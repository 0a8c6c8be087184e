#include "app/SensorGuide.h"

#include "support/TempHome.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(SensorGuide, IsTheInstalledReadmeBesideTheResourcesElseTheSourceTreesOwn)
{
    TempHome home;
    const QString prefix = home.path() + "/usr";
    EXPECT_EQ(SensorGuide::path(prefix), QStringLiteral(BONKLY_SOURCE_README));

    // The document folder is not what tells an installation: the resources are.
    QDir().mkpath(prefix + "/share/doc/bonkly");
    EXPECT_EQ(SensorGuide::path(prefix), QStringLiteral(BONKLY_SOURCE_README));

    QDir().mkpath(prefix + "/share/bonkly");
    EXPECT_EQ(SensorGuide::path(prefix), prefix + "/share/doc/bonkly/README.md");
}
