#pragma once

#include <string>
#include <string_view>

#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {
class SliderDouble;
}

namespace quorvel::Utility {

/// Stars out inappropriate words, if the player has asked for that.
std::string Censor(std::string_view raw);

/// Trims an address, and puts "http://" before one that has no web scheme.
std::string MakeLink(std::string_view link);
/// Follows the address inside the game if it leads to one of our screens, and otherwise in the browser.
void FollowLink(StackRef stack, const std::string& url);
/// Makes a click on the button do that.
void MakeLink(engine::Button& button, StackRef stack, std::string url);
/// The same for an address that came from the server or another player: it may lead to a screen of the game or to
/// an http or https page, and for any other the button goes.
void MakeServerLink(engine::Button& button, StackRef stack, std::string url);
/// Whether such an address may be followed.
bool IsSafeServerLink(StackRef stack, const std::string& url);

/// Keeps the two in step. Text that is not a number leaves the slider where it is.
void LinkSliderAndTextBox(engine::Slider& slider, engine::InputField& box);
/// The same for amounts with unit suffixes ("1.5K", "35M"). The wrapper must last as long as its slider.
void LinkSliderAndTextBoxLargeNumbers(SliderDouble& slider, engine::InputField& box, bool suppressPartial = false);

void LaunchInsufficientCoinsMessage(StackRef stack, std::string message);

}  // namespace quorvel::Utility
