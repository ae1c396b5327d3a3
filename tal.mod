N := N + 1
M := M * 2