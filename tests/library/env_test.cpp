#include "library/env.hpp"

#include <gtest/gtest.h>

#include "support/fake_env.hpp"

namespace tintra::library {
namespace {

TEST(Env, SetMeansPresentValidAndNotEmpty) {
  const EnvLookup env = testing::fake_env({{"GOOD", "x y"}, {"EMPTY", ""}, {"BAD", "a\xFF"}});
  EXPECT_EQ(env_set(env, "GOOD"), "x y");
  EXPECT_EQ(env_set(env, "EMPTY"), std::nullopt);
  EXPECT_EQ(env_set(env, "BAD"), std::nullopt);
  EXPECT_EQ(env_set(env, "ABSENT"), std::nullopt);
}

}  // namespace
}  // namespace tintra::library
