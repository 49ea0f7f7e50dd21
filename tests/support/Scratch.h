#pragma once
// Scratch folders and files under the system's temporary folder. The process id is part of every
// name, so two checkouts (or two test runs) on one machine never share or delete each other's files.
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ScratchPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
}
