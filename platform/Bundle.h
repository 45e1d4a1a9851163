#pragma once

#include <optional>
#include <string>

// The application bundle: the program with a Resources/ folder beside it.
class Bundle {
  public:
    static Bundle& main();

    // Full path of Resources/name.type (name alone when type is empty), none when missing.
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) const;

    const std::string& resourcePath() const { return resources; }
    // Tests point the bundle at a folder of their own.
    void setResourcePath(const std::string& path) { resources = path; }

  private:
    Bundle();
    std::string resources;
};
