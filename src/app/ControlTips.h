#pragma once

namespace stelvane {

class TForm1;

// Gives every control of the window a one-line tooltip saying what it does.
void SetControlTips(TForm1& Form);

} // namespace stelvane
