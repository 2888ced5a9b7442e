#include "engine/platform/stack_trace.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fmt/format.h>

namespace quorvel::engine {
namespace {

constexpr int kDeepest = 64;

std::string Demangled(const std::string& symbol) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : symbol;
}

/// The functions of one module by their place in it, read from its full symbol table, which also holds those that
/// the module does not export. A stripped module has none.
class SymbolTable {
public:
    explicit SymbolTable(const char* path) : _file(path, std::ios::binary) {
        Read();
        _file.close();
    }

    /// The function at that offset from where the module was loaded, and how far into it the offset lies.
    const std::string* Find(std::uintptr_t offset, std::uintptr_t& into) const {
        auto after = std::ranges::upper_bound(_functions, offset, {}, &Function::Start);
        if (after == _functions.begin()) {
            return nullptr;
        }
        const Function& function = *--after;
        if (offset >= function.Start + std::max<std::uintptr_t>(function.Size, 1)) {
            return nullptr;
        }
        into = offset - function.Start;
        return &function.Name;
    }

private:
    struct Function {
        std::uintptr_t Start = 0;
        std::uintptr_t Size = 0;
        std::string Name;
    };

    /// Empty when the file is shorter.
    template <class T>
    std::vector<T> ReadAt(std::uint64_t offset, std::uint64_t count) {
        constexpr std::uint64_t kLargest = std::uint64_t{1} << 30;
        std::vector<T> items;
        if (count == 0 || count > kLargest / sizeof(T) || !_file.seekg(static_cast<std::streamoff>(offset))) {
            return items;
        }
        items.resize(count);
        if (!_file.read(reinterpret_cast<char*>(items.data()), static_cast<std::streamsize>(count * sizeof(T)))) {
            items.clear();
        }
        _file.clear();
        return items;
    }

    void Read() {
        const auto header = ReadAt<Elf64_Ehdr>(0, 1);
        if (header.empty() || std::memcmp(header[0].e_ident, ELFMAG, SELFMAG) != 0 ||
            header[0].e_ident[EI_CLASS] != ELFCLASS64) {
            return;
        }
        const auto sections = ReadAt<Elf64_Shdr>(header[0].e_shoff, header[0].e_shnum);
        // An executable that is not position-independent holds absolute addresses.
        const std::uintptr_t base = header[0].e_type == ET_EXEC ? LowestLoadAddress(header[0]) : 0;
        for (const Elf64_Shdr& table : sections) {
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) {
                continue;
            }
            const Elf64_Shdr& namesSection = sections[table.sh_link];
            const auto names = ReadAt<char>(namesSection.sh_offset, namesSection.sh_size);
            for (const Elf64_Sym& symbol : ReadAt<Elf64_Sym>(table.sh_offset, table.sh_size / sizeof(Elf64_Sym))) {
                if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_value >= base && symbol.st_value != 0 &&
                    symbol.st_name < names.size()) {
                    const char* name = names.data() + symbol.st_name;
                    _functions.push_back({symbol.st_value - base, symbol.st_size,
                                          std::string(name, strnlen(name, names.size() - symbol.st_name))});
                }
            }
        }
        std::ranges::sort(_functions, {}, &Function::Start);
    }

    std::uintptr_t LowestLoadAddress(const Elf64_Ehdr& header) {
        std::uintptr_t lowest = 0;
        for (const Elf64_Phdr& segment : ReadAt<Elf64_Phdr>(header.e_phoff, header.e_phnum)) {
            if (segment.p_type == PT_LOAD && (lowest == 0 || segment.p_vaddr < lowest)) {
                lowest = segment.p_vaddr & ~std::uintptr_t{0xfff};
            }
        }
        return lowest;
    }

    std::ifstream _file;
    std::vector<Function> _functions;
};

/// Each module is read once, when a trace first passes through it.
const SymbolTable& TableOf(const char* path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<SymbolTable>, std::less<>> tables;
    const std::scoped_lock lock(mutex);
    auto& table = tables[path];
    if (!table) {
        table = std::make_unique<SymbolTable>(path);
    }
    return *table;
}

std::string Describe(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) {
        return fmt::format("{}", address);
    }
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto offset = at - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    std::uintptr_t into = 0;
    if (const std::string* name = TableOf(info.dli_fname).Find(offset, into)) {
        return fmt::format("{} + 0x{:x}", Demangled(*name), into);
    }
    if (info.dli_sname) {
        return fmt::format("{} + 0x{:x}", Demangled(info.dli_sname),
                           at - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
    }
    const std::string_view module = info.dli_fname;
    return fmt::format("{} + 0x{:x}", module.substr(module.find_last_of('/') + 1), offset);
}

}  // namespace

std::string CurrentStackTrace(int skip) {
    std::array<void*, kDeepest> frames{};
    const int count = backtrace(frames.data(), kDeepest);
    std::vector<std::string> described;
    for (int i = 0; i < count; ++i) {
        described.push_back(Describe(frames[static_cast<std::size_t>(i)]));
    }
    // The calls begin after this function's own frame, which tools that watch the program may have put others before.
    const auto own = std::ranges::find_if(
        described, [](const std::string& frame) { return frame.starts_with("quorvel::engine::CurrentStackTrace"); });
    const std::ptrdiff_t first = (own == described.end() ? 1 : own - described.begin() + 1) + skip;
    std::string trace;
    for (std::ptrdiff_t i = first; i < std::ssize(described); ++i) {
        trace += fmt::format("  at {}\n", described[static_cast<std::size_t>(i)]);
    }
    if (!trace.empty()) {
        trace.pop_back();
    }
    return trace;
}

}  // namespace quorvel::engine
