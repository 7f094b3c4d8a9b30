# cmake -DFILE=generated_adaptor.h -P StripQtAnnotations.cmake
#
# The generated adaptor embeds the interface description that clients read
# by introspection; the Qt type notes added for the generator leave it.
file(READ ${FILE} text)
set(quote "\\\\\"") # a quote inside the generated string: \"
set(note "org\\.qtproject\\.QtDBus\\.QtTypeName")
string(REGEX REPLACE
    "\"[ ]*<annotation value=${quote}[^\"]*${quote} name=${quote}${note}[^\"]*${quote}/>\\\\n\"\n"
    "" stripped "${text}")
if(NOT stripped STREQUAL text)
    file(WRITE ${FILE} "${stripped}")
endif()
