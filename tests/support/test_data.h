// Where the tests find their files: tests/data (README there), the program's
// samples/ and other files of the source tree. tests/CMakeLists.txt hands the
// data folder to every test program as KELVORA_TEST_DATA; the other places are
// found from it. Read the files with readWholeFile (core/file_io.h).
#pragma once

#include <string>

#ifndef KELVORA_TEST_DATA
#error "KELVORA_TEST_DATA (the tests/data folder) is defined by tests/CMakeLists.txt"
#endif

namespace kelvora::testdata {

// tests/data/<name>.
inline std::string dataPath(const std::string& name) {
    return std::string(KELVORA_TEST_DATA) + "/" + name;
}

// <source tree>/<relative>, e.g. "design/resources/REBase_MAIN.txt".
inline std::string sourcePath(const std::string& relative) {
    return std::string(KELVORA_TEST_DATA) + "/../../" + relative;
}

// samples/<name>: the files shipped as the program's samples.
inline std::string samplePath(const std::string& name) {
    return sourcePath("samples/" + name);
}

} // namespace kelvora::testdata
