// What the engine's tests need from the fault server: its port, its files,
// addresses on it and the requests it logged.
#pragma once

#include <string>

namespace fault_server {

// A file's whole bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The port the running server wrote to its port file.
std::string Port();
// The path of a file the server serves.
std::string ServedFile(const std::string& name);
// The address of a served file behind one of the server's modes.
std::string Url(const std::string& mode, const std::string& file);
// Where a test downloads a file to.
std::string OutPath(const std::string& name);
// Each logged request whose line starts "GET " + pathPrefix, its head and a "|".
std::string LoggedRequests(const std::string& pathPrefix);
// Logged GET requests whose path ends in the file's name.
int RequestsFor(const std::string& name);
// How often piece occurs in text.
int CountOf(const std::string& text, const std::string& piece);

}  // namespace fault_server
