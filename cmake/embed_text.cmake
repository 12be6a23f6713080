file(READ "${SOURCE}" text)
file(WRITE "${OUT}" "#include <string_view>\nnamespace zel::embedded {\nstd::string_view ${NAME}() {\n  return R\"zel_text(${text})zel_text\";\n}\n}  // namespace zel::embedded\n")
