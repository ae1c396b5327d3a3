HØJDE := 1
PRIS := 2 € 3
