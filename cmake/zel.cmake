function(zel_warnings target)
  # -Wrestrict: GCC 12 reports false positives inside std::string concatenation.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-restrict)
endfunction()

# Compiles a text file into `std::string_view zel::embedded::<name>()`.
function(zel_embed_text target name source)
  set(out "${CMAKE_BINARY_DIR}/embedded/${name}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DSOURCE=${CMAKE_SOURCE_DIR}/${source} -DOUT=${out}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS "${CMAKE_SOURCE_DIR}/${source}" "${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# Brotli-compresses every file of `page_dir` into a generated asset table.
function(zel_embed_page out page_dir)
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS "${page_dir}/*")
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/${out}"
    COMMAND zel-embed-assets "${page_dir}" "${CMAKE_BINARY_DIR}/${out}"
    DEPENDS zel-embed-assets ${page_files}
    COMMENT "Embedding page files of ${page_dir}"
    VERBATIM)
endfunction()
