#pragma once

// The actions that rows of the status menu carry; AppDelegate::perform carries each one out.
enum class MenuSelector
{
    showDashboard,
    checkForUpdates,
    toggleEnabled,
    toggleLaunchAtLogin,
    selectVoicePack,
    selectSensitivity,
    selectCooldown,
    toggleDynamicVolume,
    toggleScreenFlash,
    toggleScreenShake,
    toggleBrightnessFlash,
    toggleHapticFeedback,
    toggleUSBMonitor,
    toggleLidAngleSensor,
    selectLidAngleSensitivity,
    toggleCodexReactions,
    installCodexHook,
    removeCodexHook,
    testCodexReaction,
    screenFlashIntensityChanged,
    shakeIntensityChanged,
    brightnessIntensityChanged,
    hapticIntensityChanged,
    volumeChanged,
    resetCount,
    quitApp
};
