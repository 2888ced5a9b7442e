#pragma once

// Everything that the source file of a screen needs. Its header needs only view.hpp.

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/content.hpp"
#include "engine/ui/inputs.hpp"
#include "engine/ui/patterns.hpp"
#include "engine/ui/popup.hpp"
#include "engine/ui/view.hpp"
