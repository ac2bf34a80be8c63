// Names the control library QuorvanexX exports to hosts (the build hides everything else).
#pragma once
#define QV_CONTROLS_EXPORT __attribute__((visibility("default")))
