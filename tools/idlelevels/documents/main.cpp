#include <filesystem>
#include <iostream>
#include <string>

#include "tools/idlelevels/core/map_json.hpp"
#include "tools/idlelevels/core/recipes.hpp"
#include "tools/idlelevels/core/shipped.hpp"

// Makes the source of the documents that the game embeds, levels 1 to 32, the hardened ones and the challenges, from
// the recipes in assets/idle and the maps in assets/maps. The build runs it; the file is written only when it changes.
//
//     quorvel-idle-documents ROOT OUTPUT

int main(int argc, char** argv) {
    using namespace quorvel::idlelevels;
    if (argc != 3) {
        std::cerr << "usage: quorvel-idle-documents ROOT OUTPUT\n";
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        const ShippedDocuments documents = MakeDocuments(ReadRecipes(root / "assets"), MapShelf(root / "assets"));
        WriteIfChanged(argv[2], DocumentsSource(documents));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
