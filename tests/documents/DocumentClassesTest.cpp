/*
 * Looks up template id 4242, which has no classes, and expects neither factory.
 */
#include "documents/DocumentClasses.h"

#include <gtest/gtest.h>

TEST(DocumentClasses, UnknownTemplateHasNoClasses) {
  const shell::TemplateClasses classes = documents::DocumentClassesFor(4242);
  EXPECT_FALSE(classes.makeDocument);
  EXPECT_FALSE(classes.makeView);
}
