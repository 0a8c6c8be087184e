#pragma once

#include <QString>

// Where the guide to sensor access is: installed beside the program's other documents when the program
// runs from an installation, else the README of the source tree it was built from.
class SensorGuide
{
public:
    // An installation is told by its resources below the prefix, as the engine finds them.
    static QString path(const QString& installPrefix);
};
