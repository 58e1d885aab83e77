#pragma once

// Marks what the service offers to whatever carries it: such symbols stay
// visible to the linker while everything else is hidden. Which of them leave
// a shared object is that object's choice (the module's version script).
#define CS_SERVICE_API __attribute__((visibility("default")))
