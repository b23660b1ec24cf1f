#pragma once

#include <string>
#include <vector>

#include "platform/gles/GlProgram.h"

// The renderers' linked programs kept in the cache directory between runs, one file per
// program ("program-NAME.bin"): the driver's binary beside what it was made from (the driver's
// vendor, renderer and version strings and both sources), so that a program is taken only for
// the very sources and driver that made it. A program of other sources or of another driver is
// compiled again without a word; a damaged file is too, with one error line. Programs compiled
// in this run are written by Save, once the first frame is on screen.
// Made and used with the context current.
class ProgramCache : public ProgramStore {
public:
    // `dir` empty, or a driver with no binary format: every program is compiled, nothing kept.
    explicit ProgramCache(std::string dir);

    GLuint Load(const char* name, const char* vertex, const char* fragment) override;
    void Keep(const char* name, const char* vertex, const char* fragment, GLuint program) override;

    // Writes the programs kept since the last Save. False at the first file that cannot be
    // written, with the reason; the others are not tried (the next run compiles them again).
    bool Save(std::string& error);
    // What went wrong reading the kept programs since the last call, one line each.
    std::vector<std::string> TakeErrors();

    std::string PathOf(const char* name) const;

private:
    std::string Identity(const char* vertex, const char* fragment) const;

    std::string dir_;
    std::string driver_;  // vendor, renderer and version, as the driver names itself
    bool usable_ = false;
    struct Pending {
        std::string path, content;
    };
    std::vector<Pending> pending_;
    std::vector<std::string> errors_;
};
