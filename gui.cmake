# window program: filled in by the GUI work
