#pragma once
#include "uiservices/ui_services.h"  // IWYU pragma: export
