#pragma once

namespace quorvel {

/// The kinds of full-screen advert.
enum class AdTypeEnum { Interstitial, Rewarded };

}  // namespace quorvel
