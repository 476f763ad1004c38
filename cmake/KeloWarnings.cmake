# The warnings every KELO target is built with, kept in one place so that the recorder's
# own Windows cross build, which sees none of the whole tree's setup, reports the same.
set(KELO_WARNING_OPTIONS
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  $<$<BOOL:${KELO_WERROR}>:-Werror>)
