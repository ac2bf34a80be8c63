// Names the device server QuorvanexDrv exports to hosts (the build hides everything else).
#pragma once
#define QV_DEVSERVER_EXPORT __attribute__((visibility("default")))
