// An environment variable set for one scope, and what it was put back at its
// end (also when a failed assertion leaves the test early): a test that points
// XDG_CONFIG_HOME at a folder of its own must not leave the next test writing
// into the user's real settings.
#pragma once
#include <cstdlib>
#include <string>

namespace wayloom_test
{

class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old)
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_, old_;
    bool had_ = false;
};

} // namespace wayloom_test
