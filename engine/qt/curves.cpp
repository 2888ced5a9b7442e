#include "engine/math/curves.hpp"

#include <QEasingCurve>

namespace quorvel::engine {
namespace {

/// In the order of CurveShape. Qt lists each shape's Out and InOut curves straight after its In curve.
constexpr QEasingCurve::Type kInCurves[] = {QEasingCurve::InQuad,   QEasingCurve::InCubic,  QEasingCurve::InQuart,
                                            QEasingCurve::InQuint,  QEasingCurve::InSine,   QEasingCurve::InExpo,
                                            QEasingCurve::InCirc,   QEasingCurve::InBounce, QEasingCurve::InBack,
                                            QEasingCurve::InElastic};

}  // namespace

float CurveValue(CurveShape shape, CurveEnds ends, float fraction) {
    if (fraction <= 0 || fraction >= 1) {
        return fraction <= 0 ? 0 : 1;
    }
    const auto type = static_cast<QEasingCurve::Type>(kInCurves[static_cast<int>(shape)] + static_cast<int>(ends));
    return static_cast<float>(QEasingCurve(type).valueForProgress(fraction));
}

}  // namespace quorvel::engine
