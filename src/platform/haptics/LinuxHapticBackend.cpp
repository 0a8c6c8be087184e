/*
 * Accepts each pattern and returns at once, with no effect.
 */
#include "platform/haptics/LinuxHapticBackend.h"

void LinuxHapticBackend::performFeedbackPattern(HapticPattern) {}
