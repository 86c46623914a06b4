// CMainFrame: the editor's main frame: its menu bar, keys and status bar.
#pragma once

#include <string>

#include "platform/appkit/appkit.h"

class CMainFrame : public plat::appkit::Frame {
public:
    void OnCreate() override;
    // The animation name shown in the status bar ("None" for a model without animations).
    void SetAnimationName(const std::string& name);
    const std::string& AnimationName() const { return animationName_; }

private:
    std::string animationName_ = "None";
};
