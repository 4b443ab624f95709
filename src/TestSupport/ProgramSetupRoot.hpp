#pragma once

class BDC_SetupRoot;

namespace testsupport {

// The test program's setup data root in its shared region, made and
// initialised on first use, as the setup task makes it once for the
// program's run; kept to the end of the program.
BDC_SetupRoot* ProgramSetupRoot();

}  // namespace testsupport
