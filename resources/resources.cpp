// The resource library's own code is empty: its content is the compiled Qt
// resources (string tables, images) linked into every program and test.
namespace kalvorin_resources_anchor {
int anchor = 0;
}
