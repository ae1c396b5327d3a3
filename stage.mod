FUNC ACC
  RETURN -K / M * X
ENDFUNC
X, V := RK4(V, ACC(), T)
T := T + DT