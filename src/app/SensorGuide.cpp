/*
 * Tests for the installed resource directory, not for the guide, to choose the path.
 */
#include "app/SensorGuide.h"

#include <QFileInfo>

QString SensorGuide::path(const QString& installPrefix)
{
    if (QFileInfo(installPrefix + QLatin1String("/share/bonkly")).isDir())
        return installPrefix + QLatin1String("/share/doc/bonkly/README.md");
    return QStringLiteral(BONKLY_SOURCE_README);
}
