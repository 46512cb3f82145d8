#pragma once
// The screens that lower folders open by name (the main window, the tree's items), registered with the
// modal form opener before the start-up.
void RegistraTelas();
