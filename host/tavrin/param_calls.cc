// The parameter-file calls of the host platform: the shared core's service
// (tavrin_core.h), journalled and scriptable through the test double.
#include "fake_hooks.h"
#include "tavrin_core.h"
#include "tavrin_host.h"

// A null name is journalled as empty text, while the core still receives the null pointer itself.
extern "C" struct txt_head *txt_head_add(struct txt_list *parent, void *base, const char *name,
                                         uint32_t count, uint32_t size)
{
    // A scripted answer makes the call fail: no section can be made up.
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_head_add", {count, size}, name ? name : "", {}, {parent, base}}; }, &scripted))
        return nullptr;
    return core_txt_head_add(parent, base, name, count, size);
}

// Once scripted, the call returns the script's number, zero included, and the core never runs:
// keys gains no entry unless the script writes through the pointer it is given.
extern "C" int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type,
                       uint32_t offset)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_add", {width, type, offset}, name ? name : "", {}, {keys}}; }, &scripted))
        return scripted;
    return core_txt_add(keys, name, width, type, offset);
}

// The script finds keys first and entry second among the call's pointers; keep that order, since
// they are told apart by position alone.
extern "C" int igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"igd_time_union_param_init", {offset}, {}, {}, {keys, entry}}; }, &scripted))
        return scripted;
    return core_igd_time_union_param_init(keys, entry, offset);
}

extern "C" FILE *load_openparamefile(const char *path)
{
    // A scripted answer makes the call fail: the file cannot be opened.
    int scripted = 0;
    // Whatever number the script gave is dropped, so even a scripted 0 yields a null stream.
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"load_openparamefile", {}, path ? path : "", {}, {}}; }, &scripted))
        return nullptr;
    return core_load_openparamefile(path);
}

// A scripted answer leaves the stream unread and its position unchanged, so root keeps its earlier
// values unless the script fills them in.
extern "C" int txt_read_parame(FILE *stream, struct txt_list *root)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_read_parame", {}, {}, {}, {stream, root}}; }, &scripted))
        return scripted;
    return core_txt_read_parame(stream, root);
}

// A scripted number goes to the caller as the descriptor although no file was opened for it here,
// so a later txt_write_parame on it usually needs a script as well.
extern "C" int save_openparamefile(const char *path)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"save_openparamefile", {}, path ? path : "", {}, {}}; }, &scripted))
        return scripted;
    return core_save_openparamefile(path);
}

// When scripted, nothing is written to fd and the core does not learn that the save was attempted.
extern "C" int txt_write_parame(int fd, struct txt_list *root)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_write_parame", {fd}, {}, {}, {root}}; }, &scripted))
        return scripted;
    return core_txt_write_parame(fd, root);
}

extern "C" int save_param(void)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"save_param", {}, {}, {}, {}}; }, &scripted))
        return scripted;
    return core_save_param();
}

namespace tavrin_host {

// Read straight from the core, without the double: a scripted failure returns before the core
// runs, so it leaves no reason of its own here.
std::string param_last_error() { return core_param_last_error(); }

} // namespace tavrin_host
