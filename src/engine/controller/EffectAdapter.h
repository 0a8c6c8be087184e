/*
 * Lets effects whose entry methods have different names share one controller interface. The method
 * to call is a template argument, so each alias at the end pairs an effect class with its own
 * method. The multiplier has no copy here: it is read from and written to the owned effect.
 */
#pragma once

#include "engine/controller/ReactionEffect.h"
#include "engine/reactions/BrightnessFlash.h"
#include "engine/reactions/HapticFeedback.h"
#include "engine/reactions/ScreenFlash.h"
#include "engine/reactions/ScreenShaker.h"

#include <utility>

// One of the effect objects as a controller effect; owns the effect, built from the given arguments.
// Main thread only.
template <class Effect, void (Effect::*Trigger)(double)> class EffectAdapter final : public ReactionEffect
{
public:
    template <class... Args>
    explicit EffectAdapter(Args&&... args)
        : m_effect(std::forward<Args>(args)...)
    {}

    // Passes the intensity unscaled; applying the multiplier is left to the effect.
    void trigger(double intensity) override { (m_effect.*Trigger)(intensity); }
    double intensityMultiplier() const override { return m_effect.intensityMultiplier(); }
    void setIntensityMultiplier(double intensityMultiplier) override
    {
        m_effect.setIntensityMultiplier(intensityMultiplier);
    }

private:
    Effect m_effect;
};

using ScreenFlashAdapter = EffectAdapter<ScreenFlash, &ScreenFlash::flash>;
using ScreenShakerAdapter = EffectAdapter<ScreenShaker, &ScreenShaker::shake>;
using BrightnessFlashAdapter = EffectAdapter<BrightnessFlash, &BrightnessFlash::flash>;
using HapticFeedbackAdapter = EffectAdapter<HapticFeedback, &HapticFeedback::perform>;
