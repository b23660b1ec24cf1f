#pragma once

#include <string>

// A database file SQLite calls damaged is renamed aside (`PATH.damaged-TIME`, UTC), with its
// write-ahead log and shared memory, so that a new one begins clean and the old stays for the
// player to look at. Gives the error line to log, which says where it went or why it could not.
std::string SetDatabaseAside(const std::string& path, const std::string& why);
