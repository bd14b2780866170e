// The program's resources, handed to the window layer once at start-up.
#pragma once

#include "platform/win/Resources.h"

extern const ResourceSet ProgramResources;
