// vztextpack SOURCE NAME: packs the texts of SOURCE into the evaluation-texts
// file NAME (the engine's record file name without extension), replacing it.
#include "engine/dbinterface.h"
#include "tools/textpack/textpack.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vztextpack SOURCE NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vztextpack: cannot read %s\n", argv[1]);
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. The stream is binary, so carriage returns reach ParseSource, which strips them
  // itself.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<textpack::SourceText> texts;
  std::string error;
  // A source with a mistake ends the run here, before the engine starts and before the old file is
  // touched.
  if (!textpack::ParseSource(source, texts, error) || !textpack::CheckTexts(texts, error)) {
    std::fprintf(stderr, "vztextpack: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (engine::DbInit(0, 0) == 0) {
    std::fprintf(stderr, "vztextpack: the engine does not start\n");
    return 1;
  }
  const bool ok = textpack::WriteTextsFile(texts, argv[2], error);
  // The engine is shut down before the result is looked at, so success and failure both pass
  // through DbExit.
  engine::DbExit();
  if (!ok) {
    std::fprintf(stderr, "vztextpack: %s\n", error.c_str());
    return 1;
  }
  std::printf("%zu texts\n", texts.size());
  return 0;
}
