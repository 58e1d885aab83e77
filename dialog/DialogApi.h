#pragma once

// Marks the form's published methods and globals: visible to the linker
// while everything else is hidden. Which of them leave a shared object is
// that object's choice (the module's version script).
#define CS_DIALOG_API __attribute__((visibility("default")))
