#include "ioctrl/Cp1252.h"

#include <gtest/gtest.h>

using namespace stelvane;

TEST(Cp1252, MarksAndHighCharactersCrossBothWays) {
  const std::string Bytes = "45\xB0"
                            "30'\" 5\xB5 \x80 \x81";
  const QString Text = Cp1252ToQString(Bytes);
  EXPECT_EQ(Text, QString::fromUtf8("45°30'\" 5µ € \u0081"));
  EXPECT_EQ(QStringToCp1252(Text), Bytes);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(QStringToCp1252(QString::fromUtf8("a\u0394b\U0001F600")), "a?b??");
}
