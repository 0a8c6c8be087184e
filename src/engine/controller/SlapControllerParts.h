#pragma once

#include "engine/controller/AnalyticsSink.h"
#include "engine/controller/LidSensor.h"
#include "engine/controller/MotionSensor.h"
#include "engine/controller/ReactionEffect.h"
#include "engine/controller/ReactionPlayer.h"
#include "engine/controller/SlapActionHandler.h"
#include "engine/controller/USBEventSource.h"

#include <memory>

// Everything the controller owns besides its detector, created before it in this order (the player lists
// its search folders and loads the default pack, the lid sensor probes and logs, the haptics log their
// engine). The controller takes them all; none may be null.
struct SlapControllerParts
{
    std::unique_ptr<ReactionPlayer> audioPlayer;
    std::unique_ptr<USBEventSource> usbMonitor;
    std::unique_ptr<MotionSensor> accelerometer;
    std::unique_ptr<LidSensor> lidAngleReader;
    std::unique_ptr<ReactionEffect> screenFlash;
    std::unique_ptr<ReactionEffect> screenShaker;
    std::unique_ptr<ReactionEffect> brightnessFlash;
    std::unique_ptr<ReactionEffect> hapticFeedback;
    std::unique_ptr<SlapActionHandler> actionRunner;
    std::unique_ptr<AnalyticsSink> analytics;
};
