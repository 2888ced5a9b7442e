#pragma once

// What the source file of a screen or dialog nearly always needs. Its header needs only screen.hpp or dialog.hpp.

#include "client/platform/application/app_state.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
