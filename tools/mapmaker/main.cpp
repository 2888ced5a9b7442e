/*
 * Command line tool that turns each recipe into an SVG drawing and a JSON file of details. Run
 * reads the options, then hands the recipes one by one to Draw, which loads, builds, checks and
 * saves a map. A recipe that fails is reported and the next is still tried; the exit status is 1
 * if one failed and 2 for wrong usage.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tools/mapmaker/core/output/output.hpp"
#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

constexpr const char* kUsage = R"(Usage: quorvel-mapmaker [options] RECIPE...
Draws maps from recipes; see docs/maps.md.

  --out FOLDER      where the maps go (assets/maps)
  --atlas FOLDER    where fetch-atlas put the geography (.cache/atlas)
  --preview FOLDER  also write labelled drawings there, even of maps that have problems
)";

using Folders = std::map<std::string, std::filesystem::path>;

void Save(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The flush inside the condition pushes the text out now, so that a full disk shows as a
    // failed stream here and not unnoticed when the stream is destroyed.
    if (!(std::ofstream(file) << text << std::flush)) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void Draw(const std::filesystem::path& recipeFile, const Folders& folders) {
    const std::string name = recipeFile.stem();
    const Recipe recipe = Recipe::Load(recipeFile);
    const Canvas canvas(recipe, folders.at("--atlas"));
    const Draft draft = MakeMap(recipe, canvas);
    const std::string drawing = WriteDrawing(draft, recipe, canvas);
    // Saved before the check below, so that a draft with problems can still be looked at. The
    // folder is empty unless the option was given, and then no preview is written.
    if (const std::filesystem::path& previews = folders.at("--preview"); !previews.empty()) {
        Save(previews / (name + ".svg"), WritePreview(draft, drawing));
    }
    // Throwing here keeps a draft with problems out of the output folder; files from an earlier
    // run stay as they were.
    if (const std::vector<std::string> problems = FindProblems(draft); !problems.empty()) {
        throw std::runtime_error(fmt::format("{}", fmt::join(problems, "; ")));
    }
    Save(folders.at("--out") / (name + ".svg"), drawing);
    Save(folders.at("--out") / (name + ".json"), WriteDetails(draft));
    fmt::print("{}: {} territories, {} bonuses, {} KB\n", name, draft.Territories.size(), draft.Bonuses.size(),
               drawing.size() / 1024);
}

int Run(const std::vector<std::string>& arguments) {
    Folders folders{{"--out", "assets/maps"}, {"--atlas", ".cache/atlas"}, {"--preview", ""}};
    auto argument = arguments.begin();
    // Options are taken in pairs, and a repeated one replaces the earlier value. The loop stops at
    // the first argument that is no known option, or at an option that has no value after it; the
    // dash then leads to the usage text.
    for (; arguments.end() - argument >= 2 && folders.contains(*argument); argument += 2) {
        folders[*argument] = argument[1];
    }
    if (argument == arguments.end() || argument->starts_with('-')) {
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }
    int status = 0;
    for (; argument != arguments.end(); ++argument) {
        try {
            Draw(*argument, folders);
        } catch (const std::exception& error) {
            fmt::print(stderr, "{}: {}\n", *argument, error.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace
}  // namespace quorvel::mapmaker

int main(int argc, char** argv) {
    return quorvel::mapmaker::Run({argv + 1, argv + argc});
}
