#pragma once
// A shared library opened by its soname when a caller first needs it rather than when the program
// starts, and never closed, so that the functions taken from it stay valid for the rest of the
// process.

#include <string>

namespace pdf {

class SharedLibrary {
 public:
  // `purpose` starts the messages of its failures ("cannot merge PDFs"). Throws PdfError
  // ("{purpose}: cannot load {soname}: {reason}") when the library cannot be loaded.
  SharedLibrary(std::string soname, std::string purpose);

  // Sets `function` to the library's function `name`. Throws PdfError ("{purpose}: {soname} has
  // no {name}") when the library lacks it.
  template <typename Function>
  void resolve(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(symbol(name));
  }

 private:
  void* symbol(const char* name) const;

  std::string soname_;
  std::string purpose_;
  void* handle_;
};

}  // namespace pdf
