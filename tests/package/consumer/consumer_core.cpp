// Formats a value and encodes a value message with the Qt-free core alone.
#include <comm/CommInterface.h>
#include <ioctrl/ValueText.h>

#include <iostream>

int main() {
  stelvane::TCommInterface Comm;
  std::cout << stelvane::ValueToStr(stelvane::dtPercent, 1, "", 0.125) << ' ' << Comm.SendReal(3, 1.0)
            << '\n';
}
