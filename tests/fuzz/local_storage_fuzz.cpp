// A value of the local store as it lies on the disk: the letter of its kind, then its content, which may be packed.
#include "client/platform/storage/stored_form.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const StoredForm form{static_cast<char>(data[0]), Bytes(data + 1, data + size)};
    std::optional<StoredValue> value;
    fuzz::Refused<FormatError>([&] { value = form.Value(); });
    // What was read is written again in the same kind, and reads back the same; a number with a fraction keeps the
    // seven digits that it is written with.
    if (value && !std::holds_alternative<float>(*value)) {
        const StoredForm again = StoredForm::Of(*value, false);
        fuzz::Check(again.Value() == *value, "a value read from the disk is kept as it was");
    }
    return 0;
}
