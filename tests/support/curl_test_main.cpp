// GoogleTest main for tests of the HTTP client: libcurl set up once first.
#include <gtest/gtest.h>

#include "platform/curl_global.h"

int main(int argc, char* argv[]) {
  testing::InitGoogleTest(&argc, argv);
  const quorvane::CurlGlobal curl;
  return RUN_ALL_TESTS();
}
