/* A GNOME on Wayland session's compositor for the tests: mutter's own test
 * context, nested on the X server named by DISPLAY, run as a real Wayland
 * compositor. Its test monitor manager gives one monitor, DP-1, whose CRTC
 * keeps a 256-entry gamma table; DisplayConfig goes on the session bus and
 * the colord devices on the system bus, as a login session has them. The
 * Wayland socket is mutter-test-display in XDG_RUNTIME_DIR (the test
 * context names it so). Runs until SIGTERM or SIGINT. */
#include <glib-unix.h>
#include <meta-test/meta-context-test.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static gboolean
on_stop_signal (gpointer user_data)
{
  meta_context_terminate (META_CONTEXT (user_data));
  return G_SOURCE_REMOVE;
}

int
main (int argc, char **argv)
{
  MetaContext *context;
  GError *error = NULL;
  int status = EXIT_SUCCESS;

  context = meta_create_test_context (META_CONTEXT_TEST_TYPE_NESTED,
                                      META_CONTEXT_TEST_FLAG_NO_X11);
  if (!meta_context_configure (context, &argc, &argv, &error))
    {
      fprintf (stderr, "mutter's test context: %s\n", error->message);
      return EXIT_FAILURE;
    }
  /* The test context's configure makes every warning fatal, as for a
   * GLib test program; a compositor that serves tests must live on them. */
  g_log_set_always_fatal (G_LOG_FATAL_MASK);

  g_unix_signal_add (SIGTERM, on_stop_signal, context);
  g_unix_signal_add (SIGINT, on_stop_signal, context);

  if (!meta_context_setup (context, &error) ||
      !meta_context_start (context, &error))
    {
      fprintf (stderr, "mutter does not start: %s\n", error->message);
      return EXIT_FAILURE;
    }
  meta_context_notify_ready (context);
  if (!meta_context_run_main_loop (context, &error))
    {
      fprintf (stderr, "mutter stopped: %s\n", error->message);
      g_clear_error (&error);
      status = EXIT_FAILURE;
    }
  g_object_unref (context);
  return status;
}
