#pragma once

// The two feedback patterns the reactions play.
enum class HapticPattern
{
    generic,
    alignment
};
