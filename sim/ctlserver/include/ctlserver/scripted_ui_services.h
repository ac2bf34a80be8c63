#pragma once
#include "scriptedui/scripted_ui_services.h"  // IWYU pragma: export
