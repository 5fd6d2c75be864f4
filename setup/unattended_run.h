// The unattended installation (/S): the wizard's second front end. It starts
// from the values the wizard would propose, applies the command line's
// options, answers every question as a person taking the defaults would, and
// runs the same engine with no window and no pause.
#ifndef ZEMTAR_SETUP_UNATTENDED_RUN_H_
#define ZEMTAR_SETUP_UNATTENDED_RUN_H_

#include "setup/setup_app.h"
#include "setup/unattended_options.h"

// Exit codes of an unattended run.
constexpr int kExitInstalled = 0;
constexpr int kExitInitialisation = 2;  // one of the six start-up failures
constexpr int kExitFolder = 3;          // a folder could not be created
constexpr int kExitFileGroup = 4;       // a file group failed
constexpr int kExitRegistry = 5;        // the registry could not be written
constexpr int kExitServerConfig = 6;    // the /INI file is no valid server description
constexpr int kExitCommandLine = 7;     // unknown switch or bad value

// Runs the installation |options| describe; returns the exit code.
int RunUnattended(SetupApp& app, const UnattendedOptions& options);

#endif  // ZEMTAR_SETUP_UNATTENDED_RUN_H_
