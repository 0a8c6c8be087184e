#pragma once

// Makes writing to the standard streams safe whatever the program was started with. A stream that was
// closed at start is opened on /dev/null, so the first file the program opens cannot take its number and
// receive diagnostic lines. A reader of a pipe that goes away (`bonkly 2>&1 | head -1`) makes writes fail
// with EPIPE instead of ending the process. Called first thing in main, before any thread exists.
class StandardStreams
{
public:
    static void protect();
};
